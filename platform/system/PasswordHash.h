#pragma once

// Passwords are kept only as salted hashes: PBKDF2-HMAC-SHA256 over a random salt from the
// system's generator. The stored text carries everything a later check needs:
//
//     pbkdf2-sha256$60000$<salt, base64>$<hash, base64>
//
// so the iteration count can grow in later versions without invalidating stored passwords.

#include <cstdint>
#include <string>

// About 0.1 s on a current desktop machine.
constexpr int32_t PasswordHashIterations = 60000;
// The highest count a stored hash may carry; a larger one is refused as damaged.
constexpr int32_t PasswordHashMaxIterations = 10 * PasswordHashIterations;

// A fresh salted hash of Password; two calls with one password give different texts.
std::string HashPassword(const std::string& Password);
// Whether Stored is a hash of this form (it says nothing about which password it holds).
bool IsPasswordHash(const std::string& Stored);
// Whether Password hashes to Stored under Stored's salt and iteration count, compared in
// constant time. False for anything that is not a well-formed hash, so damaged or foreign
// values never let a password through.
bool VerifyPassword(const std::string& Password, const std::string& Stored);
