// Reads just enough of an ELF file to tell a module library of ours from
// anything else: the file header, the section headers and the note sections.
// Every offset and size comes from the file, so each is checked against the
// file's size before it is used, and each byte is read at most once: headers
// that name the same bytes again (a section listed many times, sections that
// overlap each other or the headers) can't make the check read, or walk, more
// than the file holds.
#include "module_file.h"

#include <aquaproject/module_base.h>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

namespace aquaproject::modules {

namespace {

#if UINTPTR_MAX == UINT64_MAX
using Ehdr = Elf64_Ehdr;
using Shdr = Elf64_Shdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using Ehdr = Elf32_Ehdr;
using Shdr = Elf32_Shdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

#if defined(__x86_64__)
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr unsigned kMachine = EM_386;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr unsigned kMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned kMachine = EM_PPC64;
#elif defined(__powerpc__)
constexpr unsigned kMachine = EM_PPC;
#elif defined(__s390x__)
constexpr unsigned kMachine = EM_S390;
#elif defined(__mips__)
constexpr unsigned kMachine = EM_MIPS;
#else
#error "module files: the ELF machine of this architecture is not known"
#endif

// More sections or larger notes than any module library has: the file is not one.
constexpr std::uint64_t kMaxSections = 1u << 16;
constexpr std::uint64_t kMaxNoteSection = 1u << 16;

// Closes the descriptor on every way out. Opened without blocking: opening a
// FIFO for reading waits for a writer, possibly for ever, and a device may
// wait too; anything but a regular file is refused (RegularSize) before a
// byte is read, and reads of a regular file don't heed the flag.
class File {
public:
    explicit File(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
    ~File() {
        if (m_fd >= 0) ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The size of a regular file; false for anything else.
    bool RegularSize(std::uint64_t& size) const {
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
        size = static_cast<std::uint64_t>(st.st_size);
        return true;
    }

    // Exactly `length` bytes at `offset`.
    bool Read(std::uint64_t offset, void* target, std::size_t length) const {
        auto* out = static_cast<char*>(target);
        while (length > 0) {
            const ssize_t n = ::pread(m_fd, out, length, static_cast<off_t>(offset));
            if (n <= 0) return false;
            out += n;
            offset += static_cast<std::uint64_t>(n);
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

// The byte ranges of the file read so far.
class ReadRanges {
public:
    // Records [offset, offset + length) and gives true when it overlaps no
    // range recorded before; gives false (and records nothing) otherwise.
    bool Claim(std::uint64_t offset, std::uint64_t length) {
        if (length == 0) return true;
        const std::uint64_t end = offset + length;
        const auto next = m_ranges.lower_bound(offset);
        if (next != m_ranges.end() && next->first < end) return false;
        if (next != m_ranges.begin() && std::prev(next)->second > offset) return false;
        m_ranges.emplace_hint(next, offset, end);
        return true;
    }

private:
    std::map<std::uint64_t, std::uint64_t> m_ranges; // start -> end
};

// [offset, offset + length) lies inside a file of `size` bytes.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

bool HeaderIsOurs(const Ehdr& h) {
    return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == kClass &&
           h.e_ident[EI_DATA] == kByteOrder && h.e_ident[EI_VERSION] == EV_CURRENT && h.e_type == ET_DYN &&
           h.e_machine == kMachine && h.e_version == EV_CURRENT;
}

// Walks the notes of one section's bytes for the marker.
bool HoldsMarker(const std::vector<char>& notes, std::uint64_t alignment) {
    constexpr std::uint64_t kHeader = 3 * sizeof(std::uint32_t);
    std::uint64_t pos = 0;
    while (notes.size() - pos >= kHeader) {
        std::uint32_t field[3];
        std::memcpy(field, notes.data() + pos, sizeof field);
        const std::uint64_t nameStart = pos + kHeader;
        const std::uint64_t nameEnd = nameStart + field[0];
        const std::uint64_t descriptorEnd = AlignUp(nameEnd, alignment) + field[1];
        if (descriptorEnd > notes.size()) return false;
        if (field[0] == sizeof(kModuleNoteOwner) && field[2] == kModuleNoteType &&
            std::memcmp(notes.data() + nameStart, kModuleNoteOwner, sizeof(kModuleNoteOwner)) == 0)
            return true;
        pos = AlignUp(descriptorEnd, alignment);
        if (pos > notes.size()) return false;
    }
    return false;
}

bool Check(const std::string& path) {
    const File file(path);
    std::uint64_t size = 0;
    Ehdr header{};
    ReadRanges read;
    if (!file.RegularSize(size) || size < sizeof header || !read.Claim(0, sizeof header) ||
        !file.Read(0, &header, sizeof header) || !HeaderIsOurs(header) || header.e_shoff == 0 ||
        header.e_shentsize != sizeof(Shdr))
        return false;

    // With 0 sections named in the header, the count is in the first section
    // header, which is then not read a second time with the others.
    std::uint64_t count = header.e_shnum;
    std::vector<Shdr> sections;
    if (count == 0) {
        Shdr first{};
        if (!Inside(header.e_shoff, sizeof first, size) || !read.Claim(header.e_shoff, sizeof first) ||
            !file.Read(header.e_shoff, &first, sizeof first))
            return false;
        count = first.sh_size;
        sections.push_back(first);
    }
    const std::size_t known = sections.size();
    if (count == 0 || count > kMaxSections || !Inside(header.e_shoff, count * sizeof(Shdr), size) ||
        !read.Claim(header.e_shoff + known * sizeof(Shdr), (count - known) * sizeof(Shdr)))
        return false;
    sections.resize(static_cast<std::size_t>(count));
    if (!file.Read(header.e_shoff + known * sizeof(Shdr), sections.data() + known,
                   (sections.size() - known) * sizeof(Shdr)))
        return false;

    for (const Shdr& s : sections) {
        if (s.sh_type != SHT_NOTE || s.sh_size == 0 || s.sh_size > kMaxNoteSection ||
            !Inside(s.sh_offset, s.sh_size, size) || !read.Claim(s.sh_offset, s.sh_size))
            continue;
        std::vector<char> notes(static_cast<std::size_t>(s.sh_size));
        if (!file.Read(s.sh_offset, notes.data(), notes.size())) return false;
        if (HoldsMarker(notes, s.sh_addralign == 8 ? 8 : 4)) return true;
    }
    return false;
}

} // namespace

bool IsModuleFile(const std::string& path) noexcept {
    try {
        return Check(path);
    } catch (...) {
        // Running out of memory for the section table: not a module we can use.
        return false;
    }
}

} // namespace aquaproject::modules
