/*
 * Holds one process-wide presenter pointer, atomic and not owned, which is null until set.
 */
#include "framework/Presenter.h"

#include <atomic>

namespace telvaran {
namespace {

std::atomic<TPresenter*> gPresenter{nullptr};

} // namespace

TPresenter* Presenter() {
    return gPresenter.load();
}

void SetPresenter(TPresenter* Presenter) {
    gPresenter.store(Presenter);
}

} // namespace telvaran
