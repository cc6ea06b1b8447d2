#pragma once
// The one error a scanned text can raise: a payload that is not valid Base64URL.
#include <stdexcept>
#include <string>

namespace vorlan::talons {

// Thrown by the code readers (talon code, card code, packed payload) and so by
// TKeyData::ParseKey. what() is a short English description naming the offending position;
// callers turn it into their own message.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace vorlan::talons
