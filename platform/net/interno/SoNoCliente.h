#pragma once

// Every header of this folder includes this one: the HTTP client's internals
// build only inside its own files (and their test), which define the name
// below; anywhere else the program goes through ClienteHttp.h.
#ifndef TAVOLUNE_CLIENTE_HTTP_INTERNO
#error "the HTTP client's internals are included only by platform/net/*.cpp; use platform/net/ClienteHttp.h"
#endif
