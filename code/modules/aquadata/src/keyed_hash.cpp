#include <aquadata/keyed_hash.h>

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace aquadata {

namespace {

static_assert(crypto_shorthash_BYTES == sizeof(std::uint64_t), "SipHash-2-4 gives 64 bits");

using Key = std::array<unsigned char, crypto_shorthash_KEYBYTES>;

Key DrawKey() {
    // sodium_init is safe to call from several threads and more than once;
    // below 0 it found no source of random numbers.
    if (sodium_init() < 0)
        throw std::runtime_error("No key for the hash of outside names: the system gives no random numbers");
    Key key;
    randombytes_buf(key.data(), key.size());
    return key;
}

} // namespace

std::size_t KeyedHashOfBytes(const void* data, std::size_t size) {
    // Drawn at the first call; a throw leaves it to the next one.
    static const Key key = DrawKey();
    unsigned char out[crypto_shorthash_BYTES];
    crypto_shorthash(out, static_cast<const unsigned char*>(data), size, key.data());
    std::uint64_t value;
    std::memcpy(&value, out, sizeof value);
    return static_cast<std::size_t>(value);
}

} // namespace aquadata
