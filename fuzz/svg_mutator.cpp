// The mutation of the drawing targets (svg_fuzz, svg_view_fuzz). libFuzzer's
// own mutations change a few bytes at a time, so within inputs of 64 KiB they
// seldom make what costs a drawing's readers most: long values, long lists
// and deep nesting. Now and then this one takes a piece of the input and
// repeats it in place, as many times as the input's room allows or fewer:
// mostly a piece of markup (an attribute's value, an element, a run of
// characters between delimiters, or an element's start and end tags, which
// nest it within itself), otherwise any few bytes. Every other time it leaves
// the input to libFuzzer's mutations (LLVMFuzzerMutate), the dictionary's
// words among them. The choices follow libFuzzer's seed alone, so that a run
// can be repeated.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

/// One in this many mutations repeats a piece.
constexpr unsigned kRepeatOneIn = 5;
/// The longest piece of any bytes.
constexpr std::size_t kMaxAnyPiece = 300;

/// splitmix64: a sequence that depends on the seed alone.
class Random {
public:
    explicit Random(unsigned seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    /// A number in [0, n); 0 when n is 0.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t m_state;
};

/// What is repeated: [begin, end), and for a nesting also the element's end
/// tag [closeBegin, closeEnd), repeated as often after the end tag.
struct Piece {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t closeBegin = 0;
    std::size_t closeEnd = 0;
    std::size_t Length() const { return end - begin + closeEnd - closeBegin; }
};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDelimiter(std::uint8_t c) {
    return IsSpace(c) || c == '<' || c == '>' || c == '\'' || c == '"' || c == '=' || c == '/';
}
bool IsNameStart(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }

/// The first position at or after `from` where `text` begins, or kNone.
std::size_t Find(const std::uint8_t* data, std::size_t size, std::size_t from, const char* text) {
    const std::size_t length = std::strlen(text);
    for (std::size_t i = from; i + length <= size; ++i)
        if (std::memcmp(data + i, text, length) == 0) return i;
    return kNone;
}

/// The position after the '>' of the tag that begins at `lt`, past quoted
/// values, or kNone.
std::size_t TagEnd(const std::uint8_t* data, std::size_t size, std::size_t lt) {
    std::uint8_t quote = 0;
    for (std::size_t i = lt + 1; i < size; ++i) {
        if (quote) {
            if (data[i] == quote) quote = 0;
        } else if (data[i] == '\'' || data[i] == '"') {
            quote = data[i];
        } else if (data[i] == '>') {
            return i + 1;
        }
    }
    return kNone;
}

/// Whether a tag's name `name` (of `length` bytes) stands at `at`, followed
/// by a delimiter.
bool NameAt(const std::uint8_t* data, std::size_t size, std::size_t at, const std::uint8_t* name, std::size_t length) {
    return at + length < size && std::memcmp(data + at, name, length) == 0 && IsDelimiter(data[at + length]);
}

/// An attribute's value after `from`, without its quotes.
bool ValuePiece(const std::uint8_t* data, std::size_t size, std::size_t from, Piece& piece) {
    const std::size_t single = Find(data, size, from, "='");
    const std::size_t twin = Find(data, size, from, "=\"");
    const std::size_t eq = single < twin ? single : twin;
    if (eq == kNone) return false;
    const std::uint8_t quote = data[eq + 1];
    std::size_t close = eq + 2;
    while (close < size && data[close] != quote) ++close;
    if (close >= size || close == eq + 2) return false;
    piece.begin = eq + 2;
    piece.end = close;
    return true;
}

/// The first element that starts after `from`: an empty element, the whole
/// element with its content, or (when `nest`) its start and end tags.
bool ElementPiece(const std::uint8_t* data, std::size_t size, std::size_t from, bool nest, Piece& piece) {
    std::size_t lt = from;
    for (; lt + 1 < size; ++lt)
        if (data[lt] == '<' && IsNameStart(data[lt + 1])) break;
    if (lt + 1 >= size) return false;
    const std::uint8_t* name = data + lt + 1;
    std::size_t nameLength = 0;
    while (lt + 1 + nameLength < size && !IsDelimiter(name[nameLength])) ++nameLength;
    const std::size_t startEnd = TagEnd(data, size, lt);
    if (startEnd == kNone) return false;
    piece.begin = lt;
    piece.end = startEnd;
    if (data[startEnd - 2] == '/') return true; // an empty element
    // The end tag that closes it, past nested elements of the same name.
    int depth = 1;
    for (std::size_t i = startEnd; i + 1 < size; ++i) {
        if (data[i] != '<') continue;
        if (data[i + 1] == '/' && NameAt(data, size, i + 2, name, nameLength)) {
            const std::size_t closeEnd = TagEnd(data, size, i);
            if (closeEnd == kNone) return false;
            if (--depth == 0) {
                if (nest) {
                    piece.closeBegin = i;
                    piece.closeEnd = closeEnd;
                } else {
                    piece.end = closeEnd;
                }
                return true;
            }
            i = closeEnd - 1;
        } else if (NameAt(data, size, i + 1, name, nameLength)) {
            const std::size_t tagEnd = TagEnd(data, size, i);
            if (tagEnd == kNone) return false;
            if (data[tagEnd - 2] != '/') ++depth;
            i = tagEnd - 1;
        }
    }
    return false;
}

/// The characters around `at` between delimiters of markup: a word of a
/// text, a number, a property's value, a run of path commands.
bool RunPiece(const std::uint8_t* data, std::size_t size, std::size_t at, Piece& piece) {
    if (IsDelimiter(data[at])) return false;
    std::size_t begin = at;
    std::size_t end = at + 1;
    while (begin > 0 && !IsDelimiter(data[begin - 1])) --begin;
    while (end < size && !IsDelimiter(data[end])) ++end;
    piece.begin = begin;
    piece.end = end;
    return true;
}

/// Any few bytes from `at`, mostly few.
Piece AnyPiece(std::size_t size, std::size_t at, Random& random) {
    const std::size_t length = 1 + random.Below(1 + random.Below(kMaxAnyPiece));
    Piece piece;
    piece.begin = at;
    piece.end = at + length < size ? at + length : size;
    return piece;
}

/// Inserts `count` copies of [begin, end) at `at` (at or after `end`); the
/// buffer holds the room.
void Repeat(std::uint8_t* data, std::size_t size, std::size_t begin, std::size_t end, std::size_t at,
            std::size_t count) {
    const std::size_t length = end - begin;
    std::memmove(data + at + count * length, data + at, size - at);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(data + at + i * length, data + begin, length);
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    Random random(seed);
    if (size == 0 || size >= maxSize || random.Below(kRepeatOneIn) != 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::size_t at = random.Below(size);
    Piece piece;
    bool found = false;
    switch (random.Below(5)) {
    case 0: found = ValuePiece(data, size, at, piece); break;
    case 1: found = ElementPiece(data, size, at, false, piece); break;
    case 2: found = ElementPiece(data, size, at, true, piece); break;
    case 3: found = RunPiece(data, size, at, piece); break;
    default: break;
    }
    if (!found) piece = AnyPiece(size, at, random);
    const std::size_t most = (maxSize - size) / piece.Length();
    if (most == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::size_t count = random.Below(2) == 0 ? most : 1 + random.Below(most);
    // The end tag first: the start tag's copies would move it.
    if (piece.closeEnd > piece.closeBegin) {
        const std::size_t length = piece.closeEnd - piece.closeBegin;
        Repeat(data, size, piece.closeBegin, piece.closeEnd, piece.closeEnd, count);
        size += count * length;
    }
    Repeat(data, size, piece.begin, piece.end, piece.end, count);
    return size + count * (piece.end - piece.begin);
}
