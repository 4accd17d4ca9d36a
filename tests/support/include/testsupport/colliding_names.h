#pragma once
// Names a hostile sender would put into a file to flood a hash table keyed by
// the toolkit's wxStringHash: thousands of names of one hash value, found in
// milliseconds. A table keyed by them keeps them in one bucket and compares
// each new name with all before it. The tests of every table keyed by
// outside names (aquadata/keyed_hash.h) read files made of them.
//
// wxStringHash on this platform: Bob Jenkins' one-at-a-time hash over the
// string's wide characters (one 32-bit wchar_t per character) up to the
// first zero, in a 64-bit unsigned long:
//   per character  h += c; h += h << 10; h ^= h >> 6;
//   at the end     h += h << 3; h ^= h >> 11; h += h << 15;
// Every step is invertible, so two strings collide exactly when their states
// after the last character are equal, and a state reached by two blocks of
// characters stays shared by whatever follows (Joux's multicollisions): n
// blocks of two variants each give 2^n names of one hash. A block here is a
// lead of one or two letters that both variants share, then two letters or
// digits in which they differ, found from the state before the block: after
// the first of the two the variants' states lie a few units apart, and the
// second makes up the difference (a step begins by adding its character).
//
// Header-only and free of toolkit headers; the names are ASCII letters and
// digits after the prefix and begin with a letter when the prefix is empty,
// so they serve as XML ids and as CSS class names.
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport::collisions {

namespace detail {

inline constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

inline std::uint64_t Step(std::uint64_t h, char c) {
    h += static_cast<unsigned char>(c);
    h += h << 10;
    h ^= h >> 6;
    return h;
}

inline std::uint64_t StateAfter(std::uint64_t h, std::string_view text) {
    for (const char c : text) h = Step(h, c);
    return h;
}

inline bool IsCharacter(int c) {
    return c >= 0 && c < 128 && kCharacters.find(static_cast<char>(c)) != kCharacters.npos;
}

// Two variants of two characters that take `state` to one state: b and b',
// after which the states Y and Y' lie at most 74 apart ('z' - '0'), then c
// and c' with c - c' = Y' - Y, so that Y + c = Y' + c'. Empty when the state
// has none (about two states in five).
inline std::array<std::string, 2> PairFrom(std::uint64_t state) {
    std::array<std::pair<std::uint64_t, char>, kCharacters.size()> after{};
    for (std::size_t i = 0; i < kCharacters.size(); ++i) after[i] = {Step(state, kCharacters[i]), kCharacters[i]};
    std::sort(after.begin(), after.end());
    for (std::size_t i = 0; i + 1 < after.size(); ++i) {
        for (std::size_t j = i + 1; j < after.size() && after[j].first - after[i].first <= 'z' - '0'; ++j) {
            const auto difference = static_cast<int>(after[j].first - after[i].first);
            for (const char c : kCharacters) {
                if (!IsCharacter(c - difference)) continue;
                return {std::string{after[i].second, c},
                        std::string{after[j].second, static_cast<char>(c - difference)}};
            }
        }
    }
    return {};
}

// The block from `state`: the two variants, lead included.
inline std::array<std::string, 2> BlockFrom(std::uint64_t state) {
    for (const char first : kLetters) {
        const std::array<std::string, 2> pair = PairFrom(Step(state, first));
        if (!pair[0].empty()) return {first + pair[0], first + pair[1]};
    }
    // Every state met so far has a lead of two letters that works.
    for (const char first : kLetters) {
        for (const char second : kLetters) {
            const std::array<std::string, 2> pair = PairFrom(Step(Step(state, first), second));
            if (!pair[0].empty()) return {std::string{first, second} + pair[0], std::string{first, second} + pair[1]};
        }
    }
    throw std::runtime_error("no block of colliding names from this state");
}

// The blocks of NamesOfOneHash, each with its two variants.
inline std::vector<std::array<std::string, 2>> Blocks(int blocks, std::string_view prefix) {
    if (blocks < 0 || blocks > 20) throw std::invalid_argument("names of one hash: 0 to 20 blocks");
    for (const char c : prefix)
        if (c <= 0) throw std::invalid_argument("names of one hash: the prefix must be ASCII without zeros");
    std::vector<std::array<std::string, 2>> result;
    std::uint64_t state = StateAfter(0, prefix);
    for (int b = 0; b < blocks; ++b) {
        result.push_back(BlockFrom(state));
        state = StateAfter(state, result.back()[0]);
    }
    return result;
}

// Every name made of one variant of each block, in binary order (the first
// block's choice changes slowest).
inline std::vector<std::string> Expand(const std::vector<std::array<std::string, 2>>& blocks, std::string_view prefix) {
    std::vector<std::string> names{std::string(prefix)};
    for (const auto& block : blocks) {
        std::vector<std::string> longer;
        longer.reserve(names.size() * 2);
        for (const std::string& name : names)
            for (const std::string& variant : block) longer.push_back(name + variant);
        names = std::move(longer);
    }
    return names;
}

} // namespace detail

/// wxStringHash of an ASCII text, computed as the toolkit computes it here.
inline std::uint64_t WxStringHashOf(std::string_view ascii) {
    std::uint64_t h = 0;
    for (const char c : ascii) {
        if (c == '\0') break;
        h = detail::Step(h, c);
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

/// 2^blocks distinct names of one wxStringHash value: `prefix` (ASCII, no
/// zeros) followed by one variant of each of `blocks` blocks of three or
/// four characters. All names have the same length and a name shares its
/// first k blocks with 2^(blocks-k) - 1 others. 14 blocks give 16,384 names
/// of some 50 characters in a few milliseconds. Throws std::invalid_argument
/// for blocks outside 0 to 20 or such a prefix.
inline std::vector<std::string> NamesOfOneHash(int blocks, const std::string& prefix = "") {
    return detail::Expand(detail::Blocks(blocks, prefix), prefix);
}

/// The control of NamesOfOneHash: as many names of the same length, the same
/// characters and the same shared beginnings, each of a hash of its own (the
/// second variant of each block ends in another character).
inline std::vector<std::string> NamesOfDistinctHashes(int blocks, const std::string& prefix = "") {
    std::vector<std::array<std::string, 2>> varied = detail::Blocks(blocks, prefix);
    for (auto& block : varied) {
        char& last = block[1].back();
        last = last == '0' ? '1' : '0';
    }
    return detail::Expand(varied, prefix);
}

} // namespace testsupport::collisions
