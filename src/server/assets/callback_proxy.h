#pragma once

#include "server/assets/cppCallback.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaly {

// Binds one object of class T and one member function per call form. Lives inside its owner
// (never allocated on its own), so it is neither copied nor moved: a copy would keep calling the
// old owner. A member function may be virtual; it is resolved on the object at the time of the call.
template <class T> class callback_proxy final : public cppCallback {
public:
    using ResultFunction = void (T::*)(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);
    using KeyFunction = void (T::*)(const std::string& key);
    using TriggerFunction = void (T::*)();

    callback_proxy() = default;
    explicit callback_proxy(
        T* object, ResultFunction result = nullptr, KeyFunction key = nullptr, TriggerFunction trigger = nullptr)
        : m_object(object)
        , m_result(result)
        , m_key(key)
        , m_trigger(trigger)
    {
    }
    callback_proxy(const callback_proxy&) = delete;
    callback_proxy& operator=(const callback_proxy&) = delete;

    void bind(T* object, ResultFunction result = nullptr, KeyFunction key = nullptr, TriggerFunction trigger = nullptr)
    {
        m_object = object;
        m_result = result;
        m_key = key;
        m_trigger = trigger;
    }

    // An unbound form does nothing, so a proxy can never call through a null member pointer.
    void call(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size) override
    {
        if (m_object && m_result)
            (m_object->*m_result)(resourceId, bytes, size);
    }
    void call(const std::string& key) override
    {
        if (!m_object || !m_key)
            return;
        // A copy: a listener may drop the record the key came from while it runs.
        const std::string copy = key;
        (m_object->*m_key)(copy);
    }
    void call() override
    {
        if (m_object && m_trigger)
            (m_object->*m_trigger)();
    }

    T* object() const { return m_object; }
    void* context() const { return m_context; }

private:
    T* m_object = nullptr;
    void* m_context = nullptr; // kept for the record layout; no call reads it
    ResultFunction m_result = nullptr;
    KeyFunction m_key = nullptr;
    TriggerFunction m_trigger = nullptr;
};

} // namespace tessaly
