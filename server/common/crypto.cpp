/*
 * Wraps OpenSSL's digest, random and key-derivation calls in functions that take and return text.
 * Password checking splits the stored text, derives the hash again with the salt and iteration
 * count found there, and compares the two through the same digest-based comparison offered to
 * callers. The SHA-256 algorithm object is shared by the whole process, while each thread has its
 * own digest context. A failing random source or key derivation throws, whereas malformed stored
 * hashes and base64url text give false.
 */
#include "server/common/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace Kestrel::Server::Crypto {
namespace {
// Used for new hashes only. Checking takes the count from the stored text, so changing this number
// leaves existing hashes verifiable.
constexpr int kPasswordIterations = 120000;

std::string Hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = digits[p[i] >> 4];
        s[2 * i + 1] = digits[p[i] & 15];
    }
    return s;
}

// Throws when the generator fails, so no caller goes on to use a buffer that was not filled.
void Random(unsigned char* p, size_t n) {
    if (RAND_bytes(p, static_cast<int>(n)) != 1) throw std::runtime_error("no random bytes from the system");
}

// SHA-256 without looking the algorithm up on every call: OpenSSL's one-shot SHA256() fetches it
// from the provider store each time, under a lock every request thread takes (three times per
// request: the API key twice and the token once). Fetched once; one digest context per thread.
void Sha256(std::string_view data, unsigned char out[SHA256_DIGEST_LENGTH]) {
    // Initialised once, even when several threads arrive together, and kept until the process
    // ends.
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    struct Context {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        ~Context() { EVP_MD_CTX_free(ctx); }
    };
    // Freed when its thread ends. Each call initialises the context again, so nothing carries over
    // from the previous digest.
    thread_local Context c;
    unsigned int n = 0;
    bool ok = md && c.ctx && EVP_DigestInit_ex2(c.ctx, md, nullptr) == 1 &&
              EVP_DigestUpdate(c.ctx, data.data(), data.size()) == 1 && EVP_DigestFinal_ex(c.ctx, out, &n) == 1 &&
              n == SHA256_DIGEST_LENGTH;
    if (!ok) {
        // Not expected; the one-shot call gives the same digest.
        SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
    }
}

std::string Pbkdf2(std::string_view password, const std::string& salt, int iterations) {
    unsigned char out[32];
    // The salt goes in as the characters of its hex text, not as the 16 bytes they stand for.
    // Checking passes the stored salt text unchanged, so both sides must keep to this form.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                          EVP_sha256(), sizeof out, out) != 1)
        throw std::runtime_error("password hashing failed");
    return Hex(out, sizeof out);
}
}  // namespace

std::string Sha256Hex(std::string_view data) {
    unsigned char d[SHA256_DIGEST_LENGTH];
    Sha256(data, d);
    return Hex(d, sizeof d);
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Comparing digests keeps the time independent of the lengths too.
    unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
    Sha256(a, da);
    Sha256(b, db);
    return CRYPTO_memcmp(da, db, sizeof da) == 0 && a.size() == b.size();
}

std::string RandomToken(size_t bytes) {
    // The default 32 bytes come out as 43 characters, since the encoding adds no padding.
    std::vector<unsigned char> buf(bytes);
    Random(buf.data(), buf.size());
    return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()));
}

std::string Uuid4() {
    unsigned char b[16];
    Random(b, sizeof b);
    // The high four bits of byte 6 become the version, 4, and the top two bits of byte 8 the
    // variant, binary 10. For example 0xab turns into 0x4b and 0xff into 0xbf; the other 122 bits
    // stay random.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    std::string h = Hex(b, sizeof b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string HashPassword(std::string_view password) {
    unsigned char s[16];
    Random(s, sizeof s);
    std::string salt = Hex(s, sizeof s);
    return "pbkdf2-sha256$" + std::to_string(kPasswordIterations) + "$" + salt + "$" +
           Pbkdf2(password, salt, kPasswordIterations);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
    // pbkdf2-sha256$<iterations>$<salt>$<hash>
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Empty parts are kept, so a doubled or trailing $ changes the count and fails the test for
    // exactly four.
    while (true) {
        size_t d = stored.find('$', start);
        parts.push_back(stored.substr(start, d == std::string_view::npos ? d : d - start));
        if (d == std::string_view::npos) break;
        start = d + 1;
    }
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    int iterations = 0;
    for (char c : parts[1]) {
        // The limit is tested before each multiplication, so the largest value reached is
        // 10,000,000 * 10 + 9, which fits an int.
        if (c < '0' || c > '9' || iterations > 10'000'000) return false;
        iterations = iterations * 10 + (c - '0');
    }
    // Catches an empty count, which the loop above lets through as 0, and a written zero.
    if (iterations <= 0) return false;
    return ConstantTimeEquals(Pbkdf2(password, std::string(parts[2]), iterations), parts[3]);
}

std::string Base64UrlEncode(std::string_view data) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(data[k]); };
    // Adding to i instead of subtracting from the size avoids unsigned wrap-around on inputs under
    // two bytes.
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left over gives two characters and two bytes give three, with the missing low bits
    // as zero. The single byte "f" (0x66) becomes "Zg".
    if (i + 1 == data.size()) {
        unsigned v = byte(i) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
    } else if (i + 2 == data.size()) {
        unsigned v = (byte(i) << 16) | (byte(i + 1) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
    }
    return out;
}

// On false, `out` may already hold the bytes decoded before the bad character. Padding with = is
// refused like any other foreign character.
bool Base64UrlDecode(std::string_view text, std::string& out) {
    out.clear();
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        int d;
        if (c >= 'A' && c <= 'Z') d = c - 'A';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
        else if (c >= '0' && c <= '9') d = c - '0' + 52;
        else if (c == '-') d = 62;
        else if (c == '_') d = 63;
        else return false;
        // Old bits shifted out at the top have already been written, so losing them does no harm.
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xff);
        }
    }
    // Two or four bits may remain after a proper ending. Six mean a lone last character, which is
    // too little for a byte.
    return bits < 6;
}

}  // namespace Kestrel::Server::Crypto
