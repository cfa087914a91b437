/*
 * Tests CQueue, a growing queue of item pointers, and the splitting of download URLs. Items carry
 * a number in their loadable field, so a drained queue can be compared with an expected range. The
 * last argument of the push and pop calls decides ownership: 0 passes the item itself, which the
 * receiver must delete, and 1 copies it. Order has to survive growth, wrapping and removal from
 * the middle, and threads sharing the queue must receive each item once.
 */
#include "engine/streaming/download/Queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/streaming/download/DownloadUrl.h"

namespace {

// Items whose loadable field carries a number, so order can be checked.
CLomixLoadable* Tag(intptr_t n) { return reinterpret_cast<CLomixLoadable*>(n); }
// Reads back the number stored by Tag; the pointer itself is not followed.
intptr_t TagOf(const CQueueItem* item) { return reinterpret_cast<intptr_t>(item->m_pLoadable); }

// Allocated with new because pushing with 0 hands the item to the queue. The number is also in the
// file name, so the text can be checked as well.
CQueueItem* NewItem(intptr_t n) {
  return new CQueueItem("http://h/dir", ("f" + std::to_string(n)).c_str(), Tag(n), OBJECT_LOADABLE);
}

// Takes ownership of each item and deletes it; a null item means the queue is empty.
std::vector<intptr_t> Drain(CQueue& q) {
  std::vector<intptr_t> out;
  for (CQueueItem* item = nullptr;;) {
    q.Pop_front(&item, 0);
    if (!item) break;
    out.push_back(TagOf(item));
    CQueue::DeleteItem(item);
  }
  return out;
}

// The end is left out: Range(1, 502) gives 1 to 501.
std::vector<intptr_t> Range(intptr_t from, intptr_t to) {
  std::vector<intptr_t> v;
  for (intptr_t i = from; i < to; ++i) v.push_back(i);
  return v;
}

TEST(Queue, The501stRequestGrowsTheQueueKeepingTheOrder) {
  CQueue q;
  EXPECT_EQ(q.GetCapacity(), 500);
  for (intptr_t i = 1; i <= 500; ++i) q.Push_back(NewItem(i), 0);
  // Exactly full is not yet a reason to grow; the next push doubles 500 to 1000.
  EXPECT_EQ(q.GetCapacity(), 500);
  q.Push_back(NewItem(501), 0);
  EXPECT_EQ(q.GetCapacity(), 1000);
  EXPECT_EQ(q.GetSize(), 501);
  EXPECT_EQ(Drain(q), Range(1, 502));
  EXPECT_TRUE(q.IsEmpty());
}

// Growth of a queue whose items wrap around the end of its array.
TEST(Queue, GrowthOfAWrappedQueueKeepsTheOrder) {
  CQueue q(1, 4);
  for (intptr_t i = 1; i <= 3; ++i) q.Push_back(NewItem(i), 0);
  std::vector<intptr_t> first;
  for (int i = 0; i < 2; ++i) {
    CQueueItem* item = nullptr;
    q.Pop_front(&item, 0);
    first.push_back(TagOf(item));
    CQueue::DeleteItem(item);
  }
  EXPECT_EQ(first, (std::vector<intptr_t>{1, 2}));
  // Item 3 is still queued, so 4, 5 and 6 fill the four places and run past the array's end. Item
  // 7 then forces growth to 8, which holds the seven items 3 to 9.
  for (intptr_t i = 4; i <= 9; ++i) q.Push_back(NewItem(i), 0);
  EXPECT_EQ(q.GetCapacity(), 8);
  EXPECT_EQ(Drain(q), Range(3, 10));
}

TEST(Queue, WithdrawingTheMiddleItemKeepsTheOthersInOrder) {
  for (int rotation = 0; rotation < 3; ++rotation) {  // also across the array's end
    SCOPED_TRACE(rotation);
    CQueue q(1, 3);
    // Each push and pop moves the queue's start on by one place, so with three places the items 1,
    // 2, 3 begin at a different one in each round.
    for (int i = 0; i < rotation; ++i) {
      q.Push_back(NewItem(99), 0);
      CQueueItem* item = nullptr;
      q.Pop_front(&item, 0);
      CQueue::DeleteItem(item);
    }
    for (intptr_t i = 1; i <= 3; ++i) q.Push_back(NewItem(i), 0);
    CQueueItem out;
    CQueueItem* p = &out;
    EXPECT_EQ(q.Pop_Object(Tag(2), &p, 1), 1);
    EXPECT_EQ(TagOf(&out), 2);
    EXPECT_STREQ(out.m_szFile, "f2");
    EXPECT_EQ(q.Pop_Object(Tag(7), &p, 1), 0);
    // A null object matches no item, so nothing is removed.
    EXPECT_EQ(q.Pop_Object(nullptr, &p, 1), 0);
    EXPECT_EQ(q.GetSize(), 2);
    EXPECT_EQ(Drain(q), (std::vector<intptr_t>{1, 3}));
  }
}

TEST(Queue, PopWithAndWithoutCopy) {
  CQueue q(1, 2);
  CQueueItem original("http://h/d", "a.x", Tag(5), OBJECT_CHECK_CACHE);
  q.Push_back(&original, 1);  // the queue keeps its own copy
  // Changing the original after the push shows that the queue holds a copy: the popped name is
  // still a.x.
  original.m_szFile[0] = 'z';
  CQueueItem out;
  CQueueItem* p = &out;
  q.Pop_front(&p, 1);
  EXPECT_EQ(p, &out);
  EXPECT_STREQ(out.m_szFile, "a.x");
  EXPECT_STREQ(out.m_szFolderUrl, "http://h/d");
  EXPECT_EQ(out.m_nKind.load(), OBJECT_CHECK_CACHE);
  EXPECT_EQ(out.m_nResult, -1);

  q.Pop_front(&p, 1);  // empty: the kind says there was nothing
  EXPECT_EQ(out.m_nKind.load(), OBJECT_WITHDRAWN);
  CQueueItem* none = &out;
  // Without copying there is no item to mark, so an empty queue sets the pointer to null.
  q.Pop_front(&none, 0);
  EXPECT_EQ(none, nullptr);
}

TEST(Queue, TextsLongerThanTheirFieldsAreCutAndTerminated) {
  std::string longName(3000, 'n');
  CQueueItem item(longName.c_str(), longName.c_str(), nullptr, OBJECT_LOADABLE);
  // One character of each field is kept for the terminator.
  EXPECT_EQ(std::string(item.m_szFolderUrl).size(), size_t(CQueueItem::kFolderUrlChars - 1));
  EXPECT_EQ(std::string(item.m_szFile).size(), size_t(CQueueItem::kFileChars - 1));
}

TEST(Queue, ProducersAndConsumersPassEveryItemOnce) {
  CQueue q(1, 8);
  constexpr int kProducers = 4, kPerProducer = 2000;
  std::atomic<int> taken{0};
  // Each consumer writes to its own list, so the lists need no lock.
  std::vector<std::vector<intptr_t>> seen(4);
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p)
    threads.emplace_back([&q, p] {
      // Tags run from 1 to 8000 without repeats: producer 1 starts at 1 * 2000 + 0 + 1 = 2001. The
      // added 1 keeps the first tag from being null.
      for (int i = 0; i < kPerProducer; ++i) q.Push_back(NewItem(p * kPerProducer + i + 1), 0);
    });
  for (int c = 0; c < 4; ++c)
    threads.emplace_back([&, c] {
      // The loop ends by the number of items taken, because the queue can be empty for a moment
      // while producers are still pushing.
      while (taken.load() < kProducers * kPerProducer) {
        CQueueItem* item = nullptr;
        q.Pop_front(&item, 0);
        if (!item) {
          std::this_thread::yield();
          continue;
        }
        seen[c].push_back(TagOf(item));
        CQueue::DeleteItem(item);
        taken.fetch_add(1);
      }
    });
  for (auto& t : threads) t.join();
  std::set<intptr_t> all;
  for (auto& v : seen) all.insert(v.begin(), v.end());
  // The set drops repeats, so an item delivered twice in place of another would leave fewer than
  // 8000.
  EXPECT_EQ(all.size(), size_t(kProducers * kPerProducer));
  EXPECT_TRUE(q.IsEmpty());
}

TEST(DownloadUrl, FolderUrlAndFileBecomeHostPortAndPath) {
  struct Case {
    const char* folder;
    const char* file;
    const char* host;
    const char* path;
    int port;
    bool secure;
  } cases[] = {
      {"http://h:8080/dir", "a.x", "h", "/dir/a.x", 8080, false},
      {"HTTPS://h/dir", "a.x", "h", "/dir/a.x", 443, true},
      {"https://h:8443/d/e", "m.xpc", "h", "/d/e/m.xpc", 8443, true},
      {"http://h", "a.x", "h", "/a.x", 80, false},
      {"http:\\\\h\\dir", "a.x", "h", "\\dir/a.x", 80, false},
      {"http://h/", "a.x", "h", "//a.x", 80, false},
      {"h", "a.x", "h", "/a.x", 80, false},
      {"http://h:0x1F90/d", "a", "h", "/d/a", 8080, false},
      {"http://h:99999/d", "a", "h", "/d/a", 0, false},
      {"http:/", "a", "", "/a", 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    tDownloadTarget t = SplitDownloadUrl(c.folder, c.file);
    EXPECT_EQ(t.host, c.host);
    EXPECT_EQ(t.path, c.path);
    EXPECT_EQ(t.port, c.port);
    EXPECT_EQ(t.secure, c.secure);
  }
}

}  // namespace
