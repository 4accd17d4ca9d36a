// The key derivation of the PDF standard security handler, revision 3 with a
// 128-bit key:
//  1. Each password is padded (or cut) to 32 bytes with the fixed padding
//     string below.
//  2. Owner entry O: the MD5 of the padded owner password is hashed 50 more
//     times (MD5 of the 16-byte digest each time); with that digest as key
//     the padded user password is RC4-enciphered 20 times, the i-th time
//     (i = 0..19) with every key byte XORed with i.
//  3. Document key: MD5 of padded user password, O, the permission word as
//     4 bytes little-endian, and the file identifier; hashed 50 more times.
//  4. Object key: MD5 of the document key, the object number as 3 bytes and
//     the generation as 2 bytes (little-endian); all 16 bytes are the key.
// The permission word has every bit above the low byte set: those bits are
// reserved and must be 1.
#include "pdf_security_key.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace aquaproject::crypto {

namespace {

constexpr std::array<unsigned char, 32> kPadding{0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                                 0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                                 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

using Block32 = std::array<unsigned char, 32>;

Block32 Padded(std::string_view password) {
    Block32 out{};
    const std::size_t n = password.size() < out.size() ? password.size() : out.size();
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(password[i]);
    for (std::size_t i = n; i < out.size(); ++i) out[i] = kPadding[i - n];
    return out;
}

std::string_view Bytes(const unsigned char* p, std::size_t n) { return {reinterpret_cast<const char*>(p), n}; }

Md5Digest Rehash50(Md5Digest digest) {
    for (int i = 0; i < 50; ++i) digest = Md5(Bytes(digest.data(), digest.size()));
    return digest;
}

} // namespace

Md5Digest Md5(std::string_view data) {
    Md5Digest out{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_md5(), nullptr) != 1 || length != out.size())
        throw std::runtime_error("MD5 is not available");
    return out;
}

void Rc4(const unsigned char* key, std::size_t keyLength, unsigned char* data, std::size_t length) {
    std::array<unsigned char, 256> s{};
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(i);
    unsigned char j = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        j = static_cast<unsigned char>(j + s[i] + key[i % keyLength]);
        std::swap(s[i], s[j]);
    }
    unsigned char a = 0;
    unsigned char b = 0;
    for (std::size_t k = 0; k < length; ++k) {
        a = static_cast<unsigned char>(a + 1);
        b = static_cast<unsigned char>(b + s[a]);
        std::swap(s[a], s[b]);
        data[k] ^= s[static_cast<unsigned char>(s[a] + s[b])];
    }
    OPENSSL_cleanse(s.data(), s.size());
}

Md5Digest ObjectKey(std::string_view userPassword, std::string_view ownerPassword, std::uint8_t permissions,
                    std::string_view documentIdentifier, std::uint32_t objectNumber, std::uint16_t generation) {
    const Block32 user = Padded(userPassword);
    const Block32 owner = Padded(ownerPassword);

    const Md5Digest ownerDigest = Rehash50(Md5(Bytes(owner.data(), owner.size())));
    Block32 ownerEntry = user;
    for (unsigned char i = 0; i < 20; ++i) {
        Md5Digest key = ownerDigest;
        for (unsigned char& k : key) k ^= i;
        Rc4(key.data(), key.size(), ownerEntry.data(), ownerEntry.size());
    }

    const std::uint32_t word = 0xFFFFFF00u | permissions;
    std::string input;
    input.append(Bytes(user.data(), user.size()));
    input.append(Bytes(ownerEntry.data(), ownerEntry.size()));
    for (int shift = 0; shift < 32; shift += 8) input.push_back(static_cast<char>((word >> shift) & 0xFF));
    input.append(documentIdentifier);
    const Md5Digest documentKey = Rehash50(Md5(input));

    std::string objectInput(Bytes(documentKey.data(), documentKey.size()));
    for (int shift = 0; shift < 24; shift += 8)
        objectInput.push_back(static_cast<char>((objectNumber >> shift) & 0xFF));
    for (int shift = 0; shift < 16; shift += 8) objectInput.push_back(static_cast<char>((generation >> shift) & 0xFF));
    const Md5Digest key = Md5(objectInput);
    OPENSSL_cleanse(input.data(), input.size());
    OPENSSL_cleanse(objectInput.data(), objectInput.size());
    return key;
}

} // namespace aquaproject::crypto
