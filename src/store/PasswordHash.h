#pragma once

#include <QString>

namespace tessarin {

// Passwords are kept as salted PBKDF2-HMAC-SHA256 hashes that fit the
// 50-character password column: "p1$" + salt (base64) + "$" + hash (base64).
QString hashPassword(const QString &password);
// Exact, case-sensitive check of `password` against a stored hash.
bool verifyPassword(const QString &password, const QString &stored);
bool isPasswordHash(const QString &stored);

} // namespace tessarin
