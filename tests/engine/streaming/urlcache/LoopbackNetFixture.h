// The URL disk cache over the real network: a curl network instance
// installed as the file downloads' network and a loopback HTTP server for
// the files. A test that adds to the set-up calls SetUp first and stops on
// a fatal failure; its own tear-down runs before this one's.
#pragma once

#include <gtest/gtest.h>

#include "app/net/CurlDQNet.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "tests/engine/streaming/urlcache/UrlCacheFixture.h"
#include "tests/support/net/LoopbackHttpServer.h"

namespace orvtest {

class LoopbackNetFixture : public UrlCacheFixture {
 protected:
  void SetUp() override {
    UrlCacheFixture::SetUp();
    net_ = DQNetCurlInstanceCreate();
    ASSERT_NE(net_, nullptr);
    CHttpNetFile::SetNetInterface(net_);
  }
  void TearDown() override {
    server_.Stop();
    CHttpNetFile::SetNetInterface(nullptr);
    DQNetCurlInstanceDelete(net_);
    UrlCacheFixture::TearDown();
  }

  LoopbackHttpServer server_;
  IDQNet* net_ = nullptr;
};

}  // namespace orvtest
