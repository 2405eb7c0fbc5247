#pragma once
// The deployment preview and drift operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/preview_drift.h"
