#pragma once
// The session, account and settings operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/session.h"
