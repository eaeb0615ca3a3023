#pragma once

struct Haut {};
