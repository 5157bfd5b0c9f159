// SHA-256 digests for the runner's report, through OpenSSL's EVP interface.
#pragma once

#include <cstddef>
#include <string>

// Lower-case hex, 64 characters; empty if the digest could not be computed.
std::string Sha256Hex(const void* data, size_t size);
