#pragma once

// Thread-safe intrusive reference counting for engine objects that outlive a single call
// (documents and their records). An object starts with one reference and is destroyed when
// the last one is dropped, from whichever thread drops it.

#include <atomic>
#include <cstdint>
#include <utility>

namespace brivo::crdt {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted &) = delete;
    RefCounted &operator=(const RefCounted &) = delete;

    void retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; destroys the object when it was the last.
    void release() const noexcept
    {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    [[nodiscard]] std::int32_t referenceCount() const noexcept
    {
        return refs_.load(std::memory_order_acquire);
    }

protected:
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<std::int32_t> refs_{1};
};

// Owning pointer to a RefCounted object: one reference per non-null Ref.
template <typename T>
class Ref final {
public:
    Ref() = default;
    // Takes over a reference the caller already holds (e.g. the initial one of `new`).
    static Ref adopt(T *object) noexcept
    {
        Ref r;
        r.ptr_ = object;
        return r;
    }
    // Adds a reference of its own.
    static Ref share(T *object) noexcept
    {
        if (object)
            object->retain();
        return adopt(object);
    }

    Ref(const Ref &other) noexcept : ptr_(other.ptr_)
    {
        if (ptr_)
            ptr_->retain();
    }
    Ref(Ref &&other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <typename U>
    Ref(Ref<U> &&other) noexcept : ptr_(other.leak())
    {
    }
    Ref &operator=(Ref other) noexcept
    {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset() noexcept
    {
        if (T *p = std::exchange(ptr_, nullptr))
            p->release();
    }
    // Gives up ownership without dropping the reference.
    [[nodiscard]] T *leak() noexcept { return std::exchange(ptr_, nullptr); }

    [[nodiscard]] T *get() const noexcept { return ptr_; }
    T *operator->() const noexcept { return ptr_; }
    T &operator*() const noexcept { return *ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

private:
    T *ptr_ = nullptr;
};

template <typename T, typename... Args>
Ref<T> makeRef(Args &&...args)
{
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace brivo::crdt
