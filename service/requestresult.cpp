#include "requestresult.h"

ServiceResult::~ServiceResult() = default;
