#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tessaly {

// The outcome of a parser or reader: a value, or the error text that says why there is none.
// Nothing across the run loop throws; callers test ok() and read error() for the message.
template <class T> class Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }

    static Result failure(std::string message)
    {
        Result r;
        r.m_error = std::move(message);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *m_value; }
    // A temporary result hands its value over, so `for (x : *read())` never dangles.
    T operator*() && { return std::move(*m_value); }

    const std::string& error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    std::string m_error;
};

// Result of an operation with no value of its own.
class Status {
public:
    Status() = default;
    static Status failure(std::string message)
    {
        Status s;
        s.m_failed = true;
        s.m_error = std::move(message);
        return s;
    }
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_error; }

private:
    bool m_failed = false;
    std::string m_error;
};

} // namespace tessaly
