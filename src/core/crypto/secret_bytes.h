#pragma once

// A byte buffer for key material: fixed size, never reallocated, wiped when destroyed.

#include <QByteArray>
#include <QByteArrayView>

#include <sodium.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

namespace brivo {

class SecretBytes final {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : size_(size), data_(allocate(size)) {}
    explicit SecretBytes(QByteArrayView bytes) : SecretBytes(std::size_t(bytes.size()))
    {
        if (size_)
            std::memcpy(data_.get(), bytes.data(), size_);
    }
    SecretBytes(const SecretBytes &other) : SecretBytes(other.view()) {}
    SecretBytes(SecretBytes &&other) noexcept
        : size_(std::exchange(other.size_, 0)), data_(std::move(other.data_))
    {
    }
    SecretBytes &operator=(const SecretBytes &other)
    {
        if (this != &other)
            *this = SecretBytes(other);
        return *this;
    }
    SecretBytes &operator=(SecretBytes &&other) noexcept
    {
        if (this != &other) {
            wipe();
            size_ = std::exchange(other.size_, 0);
            data_ = std::move(other.data_);
        }
        return *this;
    }
    ~SecretBytes() { wipe(); }

    [[nodiscard]] unsigned char *data() { return data_.get(); }
    [[nodiscard]] const unsigned char *data() const { return data_.get(); }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool isEmpty() const { return size_ == 0; }
    [[nodiscard]] QByteArrayView view() const
    {
        return QByteArrayView(reinterpret_cast<const char *>(data_.get()), qsizetype(size_));
    }
    // A prefix copy (the dmk is the first half of a digest).
    [[nodiscard]] SecretBytes left(std::size_t n) const
    {
        return SecretBytes(view().first(qsizetype(std::min(n, size_))));
    }
    // Constant-time comparison.
    [[nodiscard]] bool equals(QByteArrayView other) const
    {
        return std::size_t(other.size()) == size_
               && (size_ == 0 || sodium_memcmp(data_.get(), other.data(), size_) == 0);
    }

    // Wipes a QByteArray that held a secret on its way in (a decoded keychain value).
    static void wipe(QByteArray &bytes)
    {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), std::size_t(bytes.size()));
        bytes.clear();
    }

private:
    static std::unique_ptr<unsigned char[]> allocate(std::size_t size)
    {
        return size ? std::make_unique<unsigned char[]>(size) : nullptr;
    }
    void wipe()
    {
        if (data_ && size_)
            sodium_memzero(data_.get(), size_);
        data_.reset();
        size_ = 0;
    }

    std::size_t size_ = 0;
    std::unique_ptr<unsigned char[]> data_;
};

}  // namespace brivo
