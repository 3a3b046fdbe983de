package processing.app;

import java.util.HashMap;
import java.util.Map;

/**
 * Friendlier names for the serial ports that Pellix boards create, shown in
 * the Tools > Port menu instead of the bare COM number.
 */
public class PellixSerialPortNames {
  private static final Map<String, String> names = new HashMap<String, String>();

  public static void remember(String port, String boardName) {
    names.put(port, boardName);
  }

  public static String label(String port) {
    String board = names.get(port);
    return board == null ? port : port + " (" + board + ")";
  }
}
