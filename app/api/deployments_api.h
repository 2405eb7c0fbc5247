#pragma once
// The deployment operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/deployment.h"
#include "models/git.h"
