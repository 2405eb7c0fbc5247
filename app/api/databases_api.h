#pragma once
// The database and secret operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/database.h"
#include "models/deployment.h"
