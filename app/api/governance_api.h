#pragma once
// The environment policy and audit operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/governance.h"
