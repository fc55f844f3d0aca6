#pragma once

#include <stdexcept>
#include <string>

namespace zelton::midi {

// The application's base error: carries only its message text.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    [[nodiscard]] std::string Message() const { return what(); }
};

class EmidioutputError : public Exception {
public:
    using Exception::Exception;
};

class EMidiInputError : public Exception {
public:
    using Exception::Exception;
};

} // namespace zelton::midi
