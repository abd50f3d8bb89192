#pragma once
// Safe references to scene objects and components.
//
// Every object the runtime owns carries a lifeline that is cut when the object is destroyed. A Ref keeps
// the lifeline alive (not the object) so it can tell, at any later frame, whether its target is gone.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

namespace engine {

struct Lifeline {
    bool alive = true;
};

// Base of everything a Ref may point at. Copies get a lifeline of their own.
class Lifetime {
  public:
    Lifetime() : life_(std::make_shared<Lifeline>()) {}
    Lifetime(const Lifetime&) : life_(std::make_shared<Lifeline>()) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    virtual ~Lifetime() { life_->alive = false; }

    const std::shared_ptr<Lifeline>& lifeline() const { return life_; }
    bool alive() const { return life_->alive; }

  protected:
    void cutLifeline() { life_->alive = false; }

  private:
    std::shared_ptr<Lifeline> life_;
};

// Thrown when a Ref is used through -> or * while it points at nothing: the mistake shows where it is
// made, not wherever a null pointer lands later. The message names the target type.
class DeadRefError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};
// Logs the error to stderr and throws DeadRefError.
[[noreturn]] void deadRefUsed(const std::type_info& type, bool wasSet);

// Test for presence with get() or bool; -> and * on a Ref to nothing are a checked error.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->lifeline() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
        : ptr_(o.get()), life_(o.get() ? o.lifeline() : nullptr) {}

    [[nodiscard]] T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    const std::shared_ptr<Lifeline>& lifeline() const { return life_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    T* checked() const {
        T* p = get();
        if (!p) deadRefUsed(typeid(T), ptr_ != nullptr);
        return p;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<Lifeline> life_;
};

}  // namespace engine
