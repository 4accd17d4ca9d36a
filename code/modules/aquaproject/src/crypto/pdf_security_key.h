#pragma once
// RC4 keyed the way the standard security handler of PDF (revision 3, 128-bit
// key) keys the encryption of one object, and RC4 itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace aquaproject::crypto {

using Md5Digest = std::array<unsigned char, 16>;

/// MD5 (OpenSSL's default provider). Throws std::runtime_error when the
/// digest is not available (a FIPS-only configuration).
Md5Digest Md5(std::string_view data);

/// RC4 over `data` in place, the key stream started afresh from `key`.
void Rc4(const unsigned char* key, std::size_t keyLength, unsigned char* data, std::size_t length);

/// The RC4 key of object `objectNumber`, generation `generation`, of a
/// document secured with these passwords, permission bits and first file
/// identifier (all taken as bytes; passwords beyond 32 bytes are cut).
Md5Digest ObjectKey(std::string_view userPassword, std::string_view ownerPassword, std::uint8_t permissions,
                    std::string_view documentIdentifier, std::uint32_t objectNumber, std::uint16_t generation);

} // namespace aquaproject::crypto
