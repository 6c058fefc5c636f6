/*
 * Keeps one process-wide closing mark, readable from any thread, and a single object that carries
 * its signal.
 */
#include "framework/Closing.h"

#include <atomic>

namespace telvaran {
namespace {

std::atomic<bool> gClosing{false};

} // namespace

ProgramClosing& ProgramClosing::instance() {
    static ProgramClosing closing;
    return closing;
}

bool ProgramClosing::IsClosing() {
    return gClosing.load();
}

void ProgramClosing::Begin() {
    // exchange returns the previous value, so only the first call emits.
    if (gClosing.exchange(true))
        return;
    emit instance().Started();
}

void ProgramClosing::ResetForTests() {
    gClosing.store(false);
}

} // namespace telvaran
