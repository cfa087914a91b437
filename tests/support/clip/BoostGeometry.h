// Boost.Geometry as the clipping tests and the clipping and geometry
// benchmarks use it as a reference: the algorithms they call and the model
// types they build.
//
// Only the algorithms' own headers are included, not <boost/geometry.hpp>.
// Through its spatial index, Boost.Geometry 1.74 itself still includes
// <boost/detail/no_exceptions_support.hpp>, a header that only forwards to
// <boost/core/no_exceptions_support.hpp> and prints a deprecation note in
// every build. Boost's own switch for that note is set for these includes
// only, so that deprecated headers that our code includes are still reported.
#pragma once

#ifndef BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#define ORV_BOOST_ALLOWED_DEPRECATED_HEADERS
#endif
#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#ifdef ORV_BOOST_ALLOWED_DEPRECATED_HEADERS
#undef BOOST_ALLOW_DEPRECATED_HEADERS
#undef ORV_BOOST_ALLOWED_DEPRECATED_HEADERS
#endif

namespace bg = boost::geometry;

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;
using BBox = bg::model::box<BPoint>;
