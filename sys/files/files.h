#pragma once
// The whole file layer.
#include "sys/files/filenum.h"
#include "sys/files/xferbuf.h"
#include "sys/files/names.h"
#include "sys/files/attrs.h"
#include "sys/files/xfattr.h"
