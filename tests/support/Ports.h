#pragma once

namespace telvaran::test {

// A UDP port on 127.0.0.1 that was free a moment ago, for servers a test starts.
int freeUdpPort();

} // namespace telvaran::test
