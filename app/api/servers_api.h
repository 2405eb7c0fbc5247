#pragma once
// The server operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "api/enrollment_token.h"
#include "models/server.h"
