// Written by the change that brings the reader of result files.
#pragma once
