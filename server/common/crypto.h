#pragma once
// Hashing, random identifiers and secret comparison for the backend (OpenSSL underneath).
#include <string>
#include <string_view>

namespace Kestrel::Server::Crypto {

std::string Sha256Hex(std::string_view data);
// Compares without revealing through timing where (or whether, by length) the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);
// `bytes` random bytes from the system's generator, as unpadded base64url text.
std::string RandomToken(size_t bytes = 32);
// A random (version 4) UUID in lower-case hex with dashes.
std::string Uuid4();
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
std::string HashPassword(std::string_view password);
bool VerifyPassword(std::string_view password, std::string_view stored);
std::string Base64UrlEncode(std::string_view data);
bool Base64UrlDecode(std::string_view text, std::string& out);

}  // namespace Kestrel::Server::Crypto
