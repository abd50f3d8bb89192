#pragma once
// Until the advert layer lands, each advert request is recorded as an `ad` trace event (kind: banner,
// interstitial or rewarded; action: show, hide ...) so the places that ask for adverts stay visible.
#include "engine/core/runtime.hpp"

inline void requestAd(engine::Runtime& rt, const char* kind, const char* action) {
    if (rt.trace().enabled()) rt.trace().event("ad", {{"kind", kind}, {"action", action}});
}
