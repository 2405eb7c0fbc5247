#pragma once
// The container operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/container.h"
#include "models/resource_limits.h"
#include "models/server.h"
