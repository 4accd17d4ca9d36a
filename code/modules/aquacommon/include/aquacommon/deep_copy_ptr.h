#pragma once
// An owning pointer whose copies own copies of the object, so that a class
// holding one keeps the implicit copy members and two copies never share
// (or both delete) one object.
#include <memory>
#include <utility>

namespace aquacommon {

template <class T>
class DeepCopyPtr {
public:
    DeepCopyPtr() = default;
    explicit DeepCopyPtr(std::unique_ptr<T> owned) : m_owned(std::move(owned)) {}
    DeepCopyPtr(const DeepCopyPtr& other) : m_owned(other.m_owned ? std::make_unique<T>(*other.m_owned) : nullptr) {}
    DeepCopyPtr(DeepCopyPtr&&) noexcept = default;
    DeepCopyPtr& operator=(const DeepCopyPtr& other) {
        DeepCopyPtr copy(other); // a failed copy leaves this one as it was
        m_owned = std::move(copy.m_owned);
        return *this;
    }
    DeepCopyPtr& operator=(DeepCopyPtr&&) noexcept = default;
    ~DeepCopyPtr() = default;

    T& operator*() const { return *m_owned; }
    T* operator->() const { return m_owned.get(); }
    T* get() const { return m_owned.get(); }
    explicit operator bool() const { return m_owned != nullptr; }

private:
    std::unique_ptr<T> m_owned;
};

/// A new T made from `args`, owned by a DeepCopyPtr.
template <class T, class... Args>
DeepCopyPtr<T> MakeDeepCopyPtr(Args&&... args) {
    return DeepCopyPtr<T>(std::make_unique<T>(std::forward<Args>(args)...));
}

} // namespace aquacommon
