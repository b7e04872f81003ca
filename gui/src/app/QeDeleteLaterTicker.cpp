/*
 * Creates one process-lifetime ticker and makes it the delete-later queue's timer when it is not
 * already set.
 */
#include "qegui/QeDeleteLaterTicker.h"

void QeDeleteLaterTicker::install() {
  static QeDeleteLaterTicker* ticker = new QeDeleteLaterTicker();  // lives until exit
  if (QeDeleteLaterQueue::instance().timer() != ticker)
    QeDeleteLaterQueue::instance().setTimer(ticker);
}
