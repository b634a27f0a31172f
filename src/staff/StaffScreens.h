#pragma once

// Registers the department, staff and directory screens.
void registerStaffScreens();
