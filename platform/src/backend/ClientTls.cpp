// The wss:// session, apart from the ws:// one so that the two compile in parallel.
#include <boost/beast/websocket/ssl.hpp>

#include "Link.hpp"

namespace platform::backend::detail {

awaitable<bool> Link::tlsSession() {
    return session<TlsWs>();
}

} // namespace platform::backend::detail
