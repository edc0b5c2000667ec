#pragma once

class QUrl;

namespace his {

// Plain http goes to this machine only (a local stand-in server); everything else needs https.
// True for an https address and for an http address whose host is "localhost" or a loopback IP.
bool secureOrLoopback(const QUrl& url);

} // namespace his
