#pragma once
// The image, registry and image policy operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/image.h"
