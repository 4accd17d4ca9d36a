#pragma once
// Small helpers shared by the catalogue queries: the checked master session,
// typed cell access and placeholder lists for id lists.
#include "socidatabase.h"

#include <cstddef>
#include <string>
#include <vector>

namespace aquadata::catalogue {

/// The master session, or std::logic_error "No database connection.".
inline SociDatabase& Master() { return DbHolders::CheckedMaster(); }

inline const std::string& Text(const DbRow& row, std::size_t i) { return Cell<std::string>(row, i); }
inline int Int(const DbRow& row, std::size_t i) { return Cell<int>(row, i); }
inline double Real(const DbRow& row, std::size_t i) { return Cell<double>(row, i); }
/// An integer flag column: true exactly when it holds 1.
inline bool IsOne(const DbRow& row, std::size_t i) { return Cell<int>(row, i) == 1; }

/// "(:prefix0,:prefix1,...)" for n values, so every element of a list is bound
/// on its own. n must be at least 1: callers answer an empty list themselves.
inline std::string PlaceholderList(const std::string& prefix, std::size_t n) {
    std::string list = "(";
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) list += ',';
        list += ':' + prefix + std::to_string(i);
    }
    list += ')';
    return list;
}

} // namespace aquadata::catalogue
