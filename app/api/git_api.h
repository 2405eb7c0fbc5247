#pragma once
// The git repository operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/compose.h"
#include "models/git.h"
