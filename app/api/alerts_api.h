#pragma once
// The alert and resource insight operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/alert.h"
#include "models/resource_limits.h"
