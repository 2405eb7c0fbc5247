#pragma once
// The build, stack and backup operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/build_stack_backup.h"
