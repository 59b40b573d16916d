#pragma once

#include <stdexcept>
#include <string>

// The item framework's exception: raised for misuse and unsupported operations, carrying only
// its message. Errors of other kinds use the general std::runtime_error.
class TKCException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
