#pragma once
// SOCI as this library uses it. Debian's soci-config.h announces Boost,
// which makes statement.h pull in Boost.Fusion headers that are not
// installed; the Boost overloads are header-only templates we never use,
// so the announcement is withdrawn before the rest of SOCI is read.
#include <soci/soci-config.h>
#undef SOCI_HAVE_BOOST
#undef SOCI_HAVE_BOOST_DATE_TIME
#include <soci/soci.h>
