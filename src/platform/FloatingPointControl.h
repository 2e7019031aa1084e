#pragma once

#include <cstdint>

namespace tessarin::platform {

// The precision `long double` arithmetic runs at, carried from one thread to
// another. On x86 it is the x87 unit's control word, which each thread keeps
// for itself: Linux gives a new thread its creator's, but Windows starts every
// thread but the main one at double precision, so the same sums in long
// double came out otherwise on a helper thread than on the thread that asked
// for them. Work moved to another thread takes its caller's control and gives
// the same digits as if it had stayed. Elsewhere there is nothing to carry.
class FloatingPointControl
{
  public:
    // The calling thread's control.
    static FloatingPointControl current()
    {
        FloatingPointControl control;
#if defined(__i386__) || defined(__x86_64__)
        asm volatile("fnstcw %0" : "=m"(control.m_word));
#endif
        return control;
    }

    // Makes it the calling thread's control.
    void apply() const
    {
#if defined(__i386__) || defined(__x86_64__)
        asm volatile("fldcw %0" : : "m"(m_word));
#endif
    }

  private:
    std::uint16_t m_word = 0;
};

} // namespace tessarin::platform
