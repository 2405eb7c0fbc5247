#pragma once
// The compose file and variable group operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/compose.h"
