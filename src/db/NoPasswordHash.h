#pragma once
// Stored in USERS.HASH for a user who must set a password at the next login. It contains hyphens,
// so it never equals a password digest (32 upper-case hexadecimal digits).
namespace vorlan::db {
inline constexpr const char NoPasswordHash[] = "-0F1E2D3C-4B5A-6978-8796-A5B4C3D";
static_assert(sizeof(NoPasswordHash) == 33, "NoPasswordHash is 32 characters");
} // namespace vorlan::db
