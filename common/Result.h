#pragma once
// Result<T>: a value or a short reason why there is none. Used at folder
// borders instead of exceptions (g++ 12 in C++20 mode has no std::expected).

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace pf {

// The reason an operation failed, in a few words a user could read
// ("BMP pixel data lies past the end of the file").
struct Error {
    std::string reason;
};

inline Error fail(std::string reason)
{
    return Error{std::move(reason)};
}

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() &
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    const T& value() const&
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The reason of a failed result; empty for a success.
    const std::string& error() const
    {
        static const std::string none;
        return ok() ? none : std::get<1>(m_state).reason;
    }

private:
    std::variant<T, Error> m_state;
};

// Result<void>: success or a reason.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_reason(std::move(error.reason)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_reason; }

private:
    bool m_failed = false;
    std::string m_reason;
};

using Status = Result<void>;

} // namespace pf
