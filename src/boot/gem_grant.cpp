#include "boot/gem_grant.h"

#include <iostream>

#include "ui/ui_manager.h"

void GemGrant::start() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui || gems <= 0) return;
    // Adding stays within the record's range however large the grant.
    const int64_t total = int64_t(ui->userData.gem) + gems;
    ui->userData.gem = int32_t(std::min<int64_t>(total, INT32_MAX));
    ui->userData.Save();
    std::cout << "granted " << gems << " gems" << std::endl;
}
