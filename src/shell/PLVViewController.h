#pragma once

#include "shell/PLVTabBarViewController.h"

// The base that screens such as the maintenance notice name; it adds nothing of its own.
class PLVViewController : public PLVTabBarViewController {};
